# The page build (emscripten): included by the top CMakeLists.txt before it looks for the
# libraries. They come from build-web/deps/prefix (web/deps.sh); what emscripten has built in
# (OpenGL as WebGL 2) is named here. The game links to lockup.js, loaded by web/index.html.

set(LOCKUP_WEB_PREFIX "" CACHE PATH "The prefix web/deps.sh built the libraries into")
list(APPEND CMAKE_FIND_ROOT_PATH "${LOCKUP_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${LOCKUP_WEB_PREFIX}")
set(ENV{PKG_CONFIG_LIBDIR} "${LOCKUP_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Our SDL2, not emscripten's own port (which downloads) nor its SDL 1 headers on the system path.
set(SDL2_DIR "${LOCKUP_WEB_PREFIX}/lib/cmake/SDL2" CACHE PATH "" FORCE)
include_directories(BEFORE "${LOCKUP_WEB_PREFIX}/include/SDL2")
set(SQLite3_INCLUDE_DIR "${LOCKUP_WEB_PREFIX}/include" CACHE PATH "")
set(SQLite3_LIBRARY "${LOCKUP_WEB_PREFIX}/lib/libsqlite3.a" CACHE FILEPATH "")
set(LOCKUP_TESTS OFF CACHE BOOL "" FORCE)
set(LOCKUP_BENCH OFF CACHE BOOL "" FORCE)
set(LOCKUP_GENERATE_ART OFF CACHE BOOL "" FORCE)  # the page takes the art the desktop build made

# WebGL 2 is emscripten's own; nothing to find.
add_library(OpenGL::GL INTERFACE IMPORTED)
set(OPENGL_FOUND TRUE)
set(OpenGL_FOUND TRUE)

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Link flags of the page, once the game's targets exist.
function(lockup_web_page)
  # SDL's audio needs these two library functions; the list goes in a file, as "$" does not
  # survive the build tool and the shell.
  set(funcs "${CMAKE_BINARY_DIR}/web_library_funcs.json")
  file(WRITE "${funcs}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  target_link_options(lockup PRIVATE
    -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    -sEXIT_RUNTIME=0 -sINVOKE_RUN=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','UTF8ToString','addRunDependency','removeRunDependency']"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs}"
    -sENVIRONMENT=web)
  set_target_properties(lockup PROPERTIES SUFFIX ".js")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL lockup_web_page)
