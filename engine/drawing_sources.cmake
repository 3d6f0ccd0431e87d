# Sources of the drawing group.
