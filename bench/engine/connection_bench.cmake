# Benchmarks of the connection group.
