# Tests of the connection group.
