# zorbix_layer(NAME DIR DEPS...): an object library of every source, form and resource in DIR.
function(zorbix_layer name dir)
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h
       ${CMAKE_SOURCE_DIR}/${dir}/*.ui ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/(fuzz|bench)_[^/]*$")
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|h|ui|qrc)$")
  set(has_cpp ${srcs})
  list(FILTER has_cpp INCLUDE REGEX "\\.cpp$")
  if(NOT has_cpp)
    set(stub ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${stub} "")
    list(APPEND srcs ${stub})
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# zorbix_add_test(NAME SOURCES... LIBS libs... [ENV k=v...]): one QtTest executable, run offscreen by ctest.
function(zorbix_add_test name)
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORBIX_TEST_SOURCE=${CMAKE_SOURCE_DIR};ZORBIX_BUILD=${CMAKE_BINARY_DIR};${T_ENV}"
    TIMEOUT 600)
endfunction()
