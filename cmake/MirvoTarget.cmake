# Common compile settings for every Mirvo target.
set(MIRVO_PCH_HEADERS
    <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QList>
    <QtCore/QHash> <QtCore/QPointer> <QtCore/QLoggingCategory>
    <expected> <functional> <memory>)

# mirvo_setup_target(target [extra precompiled headers...])
# mirvo_setup_target(target REUSE_PCH other): the precompiled headers of `other`.
function(mirvo_setup_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING)
    target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
    if(ARGV1 STREQUAL "REUSE_PCH")
        target_precompile_headers(${target} REUSE_FROM ${ARGV2})
    else()
        target_precompile_headers(${target} PRIVATE ${MIRVO_PCH_HEADERS} ${ARGN})
    endif()
endfunction()

# mirvo_include_root(target [FOLDERS sub...])
# Gives `target` a public include root that holds only its own headers: a folder in the
# build tree with one link per include prefix. Without FOLDERS the link is named after the
# current source folder ("store" -> ui/store); with FOLDERS there is one link per subfolder
# ("main" -> ui/main). A target that does not link another cannot include its headers, so
# an include that reaches up a layer fails to compile.
function(mirvo_include_root target)
    cmake_parse_arguments(R "" "" "FOLDERS" ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root})
    if(R_FOLDERS)
        foreach(folder IN LISTS R_FOLDERS)
            file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
        endforeach()
        # qt_add_qml_module adds the source folder, which here holds the other layers too;
        # the target's own include settings name its subfolders instead.
        get_target_property(dirs ${target} INCLUDE_DIRECTORIES)
        if(dirs)
            list(REMOVE_ITEM dirs ${CMAKE_CURRENT_SOURCE_DIR})
            set_target_properties(${target} PROPERTIES INCLUDE_DIRECTORIES "${dirs}")
        endif()
    else()
        get_filename_component(prefix ${CMAKE_CURRENT_SOURCE_DIR} NAME)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${prefix} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
