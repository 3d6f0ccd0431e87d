# Sources of the connection group.
