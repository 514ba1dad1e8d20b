# The layers and their arrows. Each layer names the layers its folder may include (USES); that list
# is its link dependencies too, and the layer check (scripts/check-layers.py) reads the same list
# from layers.txt in the build folder. "layer:Unit,Unit" lets only those units of the folder include
# that layer. LIBS are the libraries outside ours that the layer links.

# zorbix_layer(NAME DIR [USES layer[:Unit,...]...] [LIBS libs...]): an object library of every
# source, form and resource in DIR.
function(zorbix_layer name dir)
  cmake_parse_arguments(L "" "" "USES;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h
       ${CMAKE_SOURCE_DIR}/${dir}/*.ui ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER srcs EXCLUDE REGEX "/(fuzz|bench)_[^/]*$")
  set(has_cpp ${srcs})
  list(FILTER has_cpp INCLUDE REGEX "\\.cpp$")
  if(NOT has_cpp)
    set(stub ${CMAKE_BINARY_DIR}/empty_${name}.cpp)
    file(WRITE ${stub} "")
    list(APPEND srcs ${stub})
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  _zorbix_arrows(${name} ${dir} "${L_USES}" "${L_LIBS}")
endfunction()

# zorbix_library(NAME LAYERS layers...): a shared library made of the layers' objects, so that
# whatever state they keep exists once per process. Its users get the layers' headers and
# libraries, never their objects again; an arrow to it is an arrow to each of its layers.
function(zorbix_library name)
  cmake_parse_arguments(L "" "" "LAYERS" ${ARGN})
  add_library(${name} SHARED)
  target_link_libraries(${name} PUBLIC ${L_LAYERS})
  set_target_properties(${name} PROPERTIES ZORBIX_GATHERS "${L_LAYERS}")
endfunction()

# zorbix_program(NAME DIR [USES layers...] [LIBS libs...]): an executable of the sources in DIR.
function(zorbix_program name dir)
  cmake_parse_arguments(L "" "" "USES;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  add_executable(${name} ${srcs})
  _zorbix_arrows(${name} ${dir} "${L_USES}" "${L_LIBS}")
endfunction()

# Links a layer or program through its arrows and keeps them for zorbix_link and layers.txt.
function(_zorbix_arrows name dir uses libs)
  set(layers)
  foreach(arrow IN LISTS uses)
    string(REGEX REPLACE ":.*" "" layer "${arrow}")
    list(APPEND layers ${layer})
  endforeach()
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${name} PRIVATE ${layers} ${libs})
  else()
    target_link_libraries(${name} PUBLIC ${layers} ${libs})
  endif()
  set_target_properties(${name} PROPERTIES ZORBIX_DIR ${dir} ZORBIX_USES "${uses}" ZORBIX_LAYERS "${layers}")
  set_property(GLOBAL APPEND PROPERTY ZORBIX_ARROWS ${name})
endfunction()

# Writes FILE: one line a folder, then the folders it may include, a folder restricted to some of
# the including folder's units as "folder=Unit,Unit".
function(zorbix_write_arrows file)
  get_property(targets GLOBAL PROPERTY ZORBIX_ARROWS)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} ZORBIX_DIR)
    get_target_property(uses ${target} ZORBIX_USES)
    set(line "${dir}")
    foreach(arrow IN LISTS uses)
      string(REGEX MATCH "^[^:]+" used "${arrow}")
      string(REGEX MATCH ":.*$" units "${arrow}")
      string(REPLACE ":" "=" units "${units}")
      get_target_property(gathered ${used} ZORBIX_GATHERS)
      if(NOT gathered)
        set(gathered ${used})
      endif()
      foreach(layer IN LISTS gathered)
        get_target_property(used_dir ${layer} ZORBIX_DIR)
        string(APPEND line " ${used_dir}${units}")
      endforeach()
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  file(GENERATE OUTPUT ${file} CONTENT "${text}")
endfunction()

# zorbix_link(TARGET libs...): links a program, module or test with the libraries, and a layer with
# the objects of every layer its arrows reach (a layer's own link gives only their headers).
# A shared library ends the walk: its layers are in it.
function(zorbix_link target)
  set(todo ${ARGN})
  set(links)
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST links)
      continue()
    endif()
    list(APPEND links ${lib})
    if(TARGET ${lib})
      get_target_property(type ${lib} TYPE)
      get_target_property(below ${lib} ZORBIX_LAYERS)
      if(type STREQUAL "OBJECT_LIBRARY" AND below)
        list(APPEND todo ${below})
      endif()
    endif()
  endwhile()
  target_link_libraries(${target} PRIVATE ${links})
endfunction()

# zorbix_add_test(NAME SOURCES... LIBS libs... [ENV k=v...]): one QtTest executable, run offscreen by
# ctest. LIBS names the layer the test tests (and any fixture library); the layers below come with it.
function(zorbix_add_test name)
  cmake_parse_arguments(T "" "" "LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  zorbix_link(${name} ${T_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZORBIX_TEST_SOURCE=${CMAKE_SOURCE_DIR};ZORBIX_BUILD=${CMAKE_BINARY_DIR};${T_ENV}"
    TIMEOUT 600)
endfunction()
