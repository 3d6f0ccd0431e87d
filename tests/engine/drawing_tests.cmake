# Tests of the drawing group.
