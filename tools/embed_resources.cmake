# Writes the C++ source of a module's embedded-resource table (korvo_win::kThisModuleResources)
# from the given files. Each file becomes one resource: its name is the file name in capital
# letters enclosed in a pair of double-quote characters ("BG@2X.PNG"), its type the file's
# extension in capital letters (PNG, TTF), its bytes the file's bytes.
#
#   cmake -DOUTPUT=<file.cpp> -DFILES=<file;file;...> -P embed_resources.cmake

if(NOT OUTPUT OR NOT FILES)
  message(FATAL_ERROR "embed_resources.cmake needs OUTPUT and FILES")
endif()

set(bytes_code "")
set(entries_code "")
set(index 0)
foreach(path IN LISTS FILES)
  get_filename_component(file_name "${path}" NAME)
  get_filename_component(extension "${path}" LAST_EXT)
  string(TOUPPER "${file_name}" resource_name)
  string(SUBSTRING "${extension}" 1 -1 resource_type)
  string(TOUPPER "${resource_type}" resource_type)
  file(SIZE "${path}" size)

  # The bytes as a string literal of \xNN escapes, 32 bytes a line (the literal's terminating
  # zero is not part of the resource).
  file(READ "${path}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REPEAT "...." 32 line_pattern)
  string(REGEX REPLACE "(${line_pattern})" "\\1\"\n    \"" escaped "${escaped}")
  string(APPEND bytes_code
         "// ${file_name}, ${size} bytes.\n"
         "const unsigned char kBytes${index}[] =\n    \"${escaped}\";\n"
         "static_assert(sizeof(kBytes${index}) == ${size} + 1);\n\n")
  string(APPEND entries_code
         "    {\"\\\"${resource_name}\\\"\", \"${resource_type}\", kBytes${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated at build time by tools/embed_resources.cmake: do not edit.\n")
string(APPEND content
       "// The resources embedded in this module (the loader registers them under its handle).\n\n"
       "#include \"windows.h\"\n\nnamespace {\n\n${bytes_code}"
       "constinit const korvo_win::EmbeddedResource kEntries[] = {\n${entries_code}};\n\n"
       "}  // namespace\n\n"
       "constinit const korvo_win::ResourceTable korvo_win::kThisModuleResources = {\n"
       "    kEntries, static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]))};\n")

# Replaced only when it changes, so that an unchanged table is not compiled again.
file(WRITE "${OUTPUT}.new" "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
