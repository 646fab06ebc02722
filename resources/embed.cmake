# Writes a C++ source that builds the given files into the program.
#   cmake -DOUT=<file.cpp> -DFILES=<file1|file2|...> -P embed.cmake
# Each file becomes a resource named after the file without its extension.
# The bytes are pulled in by the assembler (.incbin), so large files cost
# nothing at compile time.
string(REPLACE "|" ";" files "${FILES}")
set(asm "")
set(table "")
set(names "")
set(i 0)
foreach(f IN LISTS files)
  if(f STREQUAL "")
    continue()
  endif()
  get_filename_component(name "${f}" NAME_WE)
  list(APPEND names "${name}")
  set(sym "kp_resource_${i}")
  string(APPEND asm
    "    \".globl ${sym}_begin\\n.hidden ${sym}_begin\\n.globl ${sym}_end\\n.hidden ${sym}_end\\n\"\n"
    "    \".balign 16\\n${sym}_begin:\\n.incbin \\\"${f}\\\"\\n${sym}_end:\\n.byte 0\\n\"\n")
  string(APPEND decls "extern \"C\" const unsigned char ${sym}_begin[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
  string(APPEND table "    {\"${name}\", ${sym}_begin, ${sym}_end},\n")
  math(EXPR i "${i} + 1")
endforeach()

set(text "// Generated at build time: the built-in resources. Do not edit.\n#include \"platform/resources_table.h\"\n\n")
if(i GREATER 0)
  string(APPEND text "__asm__(\n    \".section .rodata\\n\"\n${asm}    \".previous\\n\");\n\n${decls}\n")
  string(APPEND text "namespace plat {\nconst EmbeddedResource kEmbeddedResources[] = {\n${table}};\nconst std::size_t kEmbeddedResourceCount = ${i};\n}  // namespace plat\n")
else()
  string(APPEND text "namespace plat {\nconst EmbeddedResource kEmbeddedResources[1] = {};\nconst std::size_t kEmbeddedResourceCount = 0;\n}  // namespace plat\n")
endif()

# Rewrite only on change so the object is not rebuilt for nothing (the
# object also depends on the embedded files themselves).
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
