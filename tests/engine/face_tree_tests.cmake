# Filled in by its group.
