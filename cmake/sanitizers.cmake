# Sanitizers are configurations of the whole tree, chosen with LNT4_SANITIZE.
if(LNT4_SANITIZE)
    string(REPLACE ";" "," _lnt4_san "${LNT4_SANITIZE}")
    add_compile_options(-fsanitize=${_lnt4_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_lnt4_san})
endif()
