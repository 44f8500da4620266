# The private fonts Halvex loads from the "Fonts" folder beside its executable. Those font
# files are not ours to ship: free fonts from Debian's fonts-nanum package (Korean and Latin, SIL Open Font
# License; installed by scripts/setup) stand in under the file names the program binds to its font slots.
set(HALVEX_SHIPPED_FONTS
  "SEBANG Gothic Bold.ttf|/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"
  "kangwon_edu_bold.ttf|/usr/share/fonts/truetype/nanum/NanumSquareB.ttf"
  "SUITE-Heavy.ttf|/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf"
  "SUITE-Light.ttf|/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf")

# The licence that must travel with those fonts: the copyright notice and the Open Font License text of the
# Debian package they come from, shipped in a file named after the source font family.
set(HALVEX_SHIPPED_FONT_LICENCES
  "Nanum-OFL.txt|/usr/share/doc/fonts-nanum/copyright")

# halvex_ship_fonts(FOLDER): copies the four font files into FOLDER under their program names, and their
# licence beside them.
function(halvex_ship_fonts folder)
  file(MAKE_DIRECTORY "${folder}")
  foreach(entry IN LISTS HALVEX_SHIPPED_FONTS HALVEX_SHIPPED_FONT_LICENCES)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 source)
    if(EXISTS "${source}")
      file(COPY_FILE "${source}" "${folder}/${name}" ONLY_IF_DIFFERENT)
    else()
      message(WARNING "${source} is missing (package fonts-nanum): \"${name}\" is not shipped")
    endif()
  endforeach()
endfunction()
