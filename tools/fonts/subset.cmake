# Writes a font holding only the glyphs the game can show (cmake -P, run by the build):
#   -DPYFTSUBSET=<pyftsubset> -DFONT_IN=<ttf> -DFONT_OUT=<ttf> -DTEXTS=<file listing the text files>
#   -DWORK=<scratch dir>
# The glyphs kept: printable ASCII, Latin-1, common punctuation (dashes, quotes, bullet, ellipsis,
# euro), the replacement character shown for malformed text, and every character of the listed
# files (the content's data and the game's sources, where its texts live). Kerning, the missing
# glyph's box and the metrics stay; hinting goes (the rasteriser does not read it).
get_filename_component(name "${FONT_OUT}" NAME)
file(STRINGS "${TEXTS}" files)
# One scratch file per font: the build cuts both fonts at the same time.
set(all "${WORK}/${name}-texts.txt")
file(WRITE "${all}" "")
foreach(f IN LISTS files)
  file(READ "${f}" text)
  file(APPEND "${all}" "${text}")
endforeach()
set(tmp "${WORK}/${name}.tmp")
execute_process(
  COMMAND "${PYFTSUBSET}" "${FONT_IN}" "--output-file=${tmp}" "--text-file=${all}"
          "--unicodes=U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-201D,U+2022,U+2026,U+20AC,U+FFFD"
          "--layout-features=*" "--drop-tables+=FFTM" --notdef-outline --no-hinting
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pyftsubset could not subset ${FONT_IN} (exit ${rc})")
endif()
file(RENAME "${tmp}" "${FONT_OUT}")
