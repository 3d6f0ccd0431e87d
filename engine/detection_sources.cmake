# The edge detection pass and the intersection lines.
