# Benchmarks of the drawing group.
