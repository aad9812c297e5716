# Writes a C++ source that holds text files as character arrays:
#   cmake -DOUTPUT=file.cpp -DENTRIES="NAME=path;NAME=path" -P embed_text.cmake
# tools/plot/CMakeLists.txt runs it for the viewer page's script, style and markup.
set(content "// Made by the build from the files in tools/plot/viewer/; edit those instead.\n")
foreach(entry ${ENTRIES})
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 path)
  file(READ "${path}" text)
  if(text MATCHES "\\)viewer_text\"")
    message(FATAL_ERROR "${path} holds the raw string's closing mark")
  endif()
  string(APPEND content "extern const char ${name}[];\nconst char ${name}[] = R\"viewer_text(${text})viewer_text\";\n")
endforeach()
file(WRITE "${OUTPUT}.new" "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
