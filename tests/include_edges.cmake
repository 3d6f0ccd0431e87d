# Fails when a source file includes a header from a folder its own folder may not use:
# the engine and the stand-in host stand alone, the plug-in's floors include only
# downward (frame at the bottom; line, material and modifiers beside each other, none
# including another; the class list and the deliverables on top), and the host program
# reaches the plug-in only through the module it loads.
# The plug-in includes its host only by the SDK's and Win32's own header names
# (<iparamb2.h>, <windows.h>), which host/sdk/ holds and nothing else does, so pointing
# the include path at an SDK is all a build for the real host changes: a plug-in source
# that names a folder of the stand-in ("host/ref/hold.h") fails, and so does a header in
# host/sdk/ that the SDK and Win32 do not name.
#   cmake -DSOURCE_DIR=<repository> -P include_edges.cmake
#
# Every source file is read whatever its extension, and every form the compiler follows
# counts: "quoted" and <angled> names (the include path is the repository root, so both
# reach a folder of it), names relative to the including file ("../line/x.h"),
# #include_next, comments between the directive and the name, and directives continued
# over lines with a backslash. A name made by a macro cannot be followed and is refused.
# Names outside the repository's folders (<vector>, <nlohmann/json.hpp>) are not ours.
cmake_minimum_required(VERSION 3.25)
set(allowed_engine engine)
set(allowed_host host)
set(allowed_frame frame engine)
set(allowed_line line frame engine)
set(allowed_material material frame engine)
set(allowed_modifiers modifiers frame engine)
set(allowed_assembly assembly line material modifiers frame engine)
set(allowed_dlt dlt assembly frame engine)
set(allowed_lintra-host lintra-host host)
set(folders engine host frame line material modifiers assembly dlt lintra-host)
set(plugin_folders frame line material modifiers assembly dlt)
# The header names of the SDK and of Win32 that host/sdk/ may hold, as their reference
# names them.
set(sdk_headers
    actiontable.h animtbl.h bitarray.h bitmap.h box3.h commctrl.h commdlg.h custattrib.h
    custcont.h evuser.h gamma.h geom.h gfx.h Graphics/IParameterTranslator.h
    Graphics/IShaderManager.h hold.h iColorMan.h ICustAttribContainer.h icurvctl.h
    ifnpub.h IIndirectRefMaker.h IMaterialViewportShading.h iMenuMan.h imtl.h inode.h
    ioapi.h IPathConfigMgr.h iparamb2.h iparamm2.h IRefTargContainer.h IRefTargMonitor.h
    iReshade.h IUtilityPanel.h log.h macrorec.h matrix3.h max.h maxapi.h maxtypes.h
    mesh.h meshadj.h mnmesh.h modstack.h notify.h object.h plugapi.h
    point2.h point3.h point4.h polyobj.h ref.h render.h renderelements.h shaders.h
    shellapi.h shlobj.h shlwapi.h stdmat.h strclass.h tab.h texutil.h triobj.h windows.h
    winutil.h XRef/iXrefObj.h)
set(source_extensions .h .hh .hpp .hxx .inl .ipp .tcc .c .cc .cpp .cxx .def)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# The folder of the repository that an included name reaches, or "" for a name outside
# the repository. from: the including file, relative to SOURCE_DIR.
function(reached_folder from name out)
    set(${out} "" PARENT_SCOPE)
    if(name MATCHES "^\\.\\.?/")
        cmake_path(GET from PARENT_PATH from_folder)
        cmake_path(APPEND from_folder "${name}" OUTPUT_VARIABLE name)
        cmake_path(NORMAL_PATH name)
    endif()
    if(name MATCHES "^\\.\\./")
        set(${out} ".." PARENT_SCOPE)  # above the repository: never allowed
    elseif(name MATCHES "^([^/]+)/")
        if(IS_DIRECTORY "${SOURCE_DIR}/${CMAKE_MATCH_1}")
            set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
        endif()
    endif()
endfunction()

set(faults 0)
set(comment "/\\*[^*]*\\*+([^/*][^*]*\\*+)*/")
set(directive "#[ \t]*(${comment}[ \t]*)*include(_next)?")
foreach(folder IN LISTS folders)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
         ${SOURCE_DIR}/${folder}/*)
    set(sources)
    foreach(file IN LISTS files)
        cmake_path(GET file EXTENSION LAST_ONLY extension)
        string(TOLOWER "${extension}" extension)
        if(extension IN_LIST source_extensions)
            list(APPEND sources ${file})
        endif()
    endforeach()
    if(NOT sources)
        message(SEND_ERROR "${folder}/ holds no sources: is SOURCE_DIR right?")
        math(EXPR faults "${faults} + 1")
    endif()
    foreach(file IN LISTS sources)
        file(READ ${SOURCE_DIR}/${file} text)
        # A backslash at the end of a line joins the next one before the directive is read;
        # semicolons would split CMake's lists.
        string(REGEX REPLACE "\\\\\r?\n" "" text "${text}")
        string(REPLACE ";" "," text "${text}")
        string(REGEX MATCHALL "(^|\n)[ \t]*${directive}[^\n]*" lines "${text}")
        foreach(line IN LISTS lines)
            string(STRIP "${line}" line)
            string(REGEX REPLACE "^${directive}[ \t]*(${comment}[ \t]*)*" "" name "${line}")
            # Two tests, not one OR: the second match would clear the first one's groups.
            if(name MATCHES "^\"([^\"]*)\"")
                set(included "${CMAKE_MATCH_1}")
            elseif(name MATCHES "^<([^>]*)>")
                set(included "${CMAKE_MATCH_1}")
            else()
                message(SEND_ERROR "${file}: an include the check cannot follow: ${line}")
                math(EXPR faults "${faults} + 1")
                continue()
            endif()
            reached_folder(${file} "${included}" used)
            if(used STREQUAL "host" AND folder IN_LIST plugin_folders)
                message(SEND_ERROR "${file}: the plug-in includes its host by the SDK's or "
                                   "Win32's header name, never a folder of the stand-in: ${line}")
                math(EXPR faults "${faults} + 1")
            elseif(used AND NOT used IN_LIST allowed_${folder})
                message(SEND_ERROR "${file}: ${folder}/ may not include ${used}/: ${line}")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()
# host/sdk/ holds the SDK's and Win32's header names only: a helper of the stand-in under a
# name of its own would reach the plug-in as if the SDK had it.
file(GLOB_RECURSE sdk_files LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}/host/sdk
     ${SOURCE_DIR}/host/sdk/*)
foreach(name IN LISTS sdk_files)
    if(NOT name IN_LIST sdk_headers)
        message(SEND_ERROR "host/sdk/${name}: not a header name of the SDK or Win32")
        math(EXPR faults "${faults} + 1")
    endif()
endforeach()
if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
