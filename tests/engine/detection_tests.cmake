# Appends the detection pass's tests.
