# Benchmarks of the detection pass.
