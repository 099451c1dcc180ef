# Fails unless a built LV2 bundle's description carries the product's version: the revision text
# and the minor and micro versions an LV2 host reads.
# Usage: cmake -DBUNDLE=<path of Vexla.lv2> -DVERSION_FILE=<path of VERSION> -P CheckLv2Version.cmake
file(STRINGS "${VERSION_FILE}" version LIMIT_COUNT 1)
string(STRIP "${version}" version)
if(NOT version MATCHES "^[0-9]+\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "${VERSION_FILE} holds \"${version}\", not major.minor.patch")
endif()
set(minor "${CMAKE_MATCH_1}")
set(micro "${CMAKE_MATCH_2}")
string(REPLACE "." "\\." versionPattern "${version}")

file(GLOB descriptions "${BUNDLE}/*.ttl")
if(NOT descriptions)
    message(FATAL_ERROR "No .ttl description in ${BUNDLE}")
endif()
set(text "")
foreach(description IN LISTS descriptions)
    file(READ "${description}" content)
    string(APPEND text "${content}")
endforeach()

foreach(expected
        "doap:revision[ \t]+\"${versionPattern}\""
        "lv2:minorVersion[ \t]+${minor}[ \t]*;"
        "lv2:microVersion[ \t]+${micro}[ \t]*;")
    if(NOT text MATCHES "${expected}")
        message(FATAL_ERROR "The LV2 description in ${BUNDLE} lacks ${expected}")
    endif()
endforeach()
message(STATUS "${BUNDLE} describes version ${version}")
