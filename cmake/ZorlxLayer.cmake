# The build flags every target of the project compiles and links with.
add_library(zorlx_build_flags INTERFACE)
target_compile_options(zorlx_build_flags INTERFACE -Wall -Wextra -Wpedantic)
if(ZORLX_WARNINGS_AS_ERRORS)
  target_compile_options(zorlx_build_flags INTERFACE -Werror)
endif()
if(ZORLX_SANITIZE OR ZORLX_FUZZ)
  target_compile_options(zorlx_build_flags INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(zorlx_build_flags INTERFACE -fsanitize=address,undefined)
else()
  # Debian's hardening in the optimised builds, the ones a package is made
  # of: checked string and memory calls (they need optimisation, so not in a
  # Debug build), a canary on the stack, a read-only relocation table bound at
  # start, and a position-independent program. The sanitizers check more.
  set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
  target_compile_options(zorlx_build_flags INTERFACE
    $<${optimised}:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE>)
  target_link_options(zorlx_build_flags INTERFACE $<${optimised}:-pie -Wl,-z,relro,-z,now>)
endif()
if(ZORLX_FUZZ)
  # Coverage for the fuzzer to steer by, in every layer; the fuzz targets link
  # libFuzzer itself.
  target_compile_options(zorlx_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
if(ZORLX_PORTABLE_BYTE_BLOCKS)
  target_compile_definitions(zorlx_build_flags INTERFACE ZORLX_PORTABLE_BYTE_BLOCKS)
endif()

# zorlx_layer(NAME SOURCES file... [USES layer...] [PRIVATE_USES library...])
#
# One static library for the layer in the calling folder, built from the
# sources listed. Its headers are reachable only through an include root of
# its own: a folder in the build tree holding nothing but a link to the
# layer's folder, seen by the layer itself and by the targets that link it.
# So a layer that includes a header of a layer it does not use (one above it,
# say) fails to compile.
function(zorlx_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;USES;PRIVATE_USES")
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)

  add_library(${name} STATIC ${layer_SOURCES})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${layer_USES} PRIVATE ${layer_PRIVATE_USES} zorlx_build_flags)
endfunction()
