# Every target links this for the project's warning flags.
add_library(lnt4_warnings INTERFACE)
target_compile_options(lnt4_warnings INTERFACE -Wall -Wextra)
