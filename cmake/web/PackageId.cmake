# cmake -DJS=quintaro.js -DDATA=quintaro.data -P PackageId.cmake: emcc names each resource package by
# a random id, so the same source would give a new quintaro.js at every link. The id becomes one
# made from the package's own bytes: the same data, the same id; new data, a new one.
file(SHA256 ${DATA} _hash)
string(REGEX REPLACE "^(........)(....)(....)(....)(............).*$" "\\1-\\2-\\3-\\4-\\5" _id "${_hash}")
file(READ ${JS} _js)
string(REGEX MATCHALL "\"package_uuid\":\"[0-9a-f-]+\"" _found "${_js}")
list(LENGTH _found _n)
if(NOT _n EQUAL 1)
  message(FATAL_ERROR "${JS} names ${_n} resource packages, not one")
endif()
string(REGEX REPLACE "\"package_uuid\":\"[0-9a-f-]+\"" "\"package_uuid\":\"${_id}\"" _js "${_js}")
file(WRITE ${JS} "${_js}")
