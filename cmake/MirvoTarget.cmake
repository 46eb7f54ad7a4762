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
