# The program's icon: one SVG in data/, drawn here as PNGs of the usual sizes.
# The window carries the PNGs as a Qt resource (Qt reads no SVG without its
# Svg module), the desktop gets the SVG and the PNGs through the icon theme.

find_program(VORNESK_RSVG_CONVERT rsvg-convert REQUIRED)
set(VORNESK_ICON_SVG ${PROJECT_SOURCE_DIR}/data/${VORNESK_APP_ID}.svg)
set(VORNESK_ICON_SIZES 16 24 32 48 64 128 256)
# The window's own icon needs the small ones only (title bar, task bar,
# window switcher); every picture in it is decoded when the window starts.
set(VORNESK_WINDOW_ICON_SIZES 16 24 32 48 64)
set(VORNESK_ICON_DIR ${PROJECT_BINARY_DIR}/icons)
file(MAKE_DIRECTORY ${VORNESK_ICON_DIR})

set(VORNESK_ICON_PNGS)
set(VORNESK_WINDOW_ICON_PNGS)
foreach(size IN LISTS VORNESK_ICON_SIZES)
  set(png ${VORNESK_ICON_DIR}/${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${VORNESK_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${VORNESK_ICON_SVG}
    DEPENDS ${VORNESK_ICON_SVG}
    COMMENT "Drawing the ${size} px icon"
    VERBATIM)
  list(APPEND VORNESK_ICON_PNGS ${png})
  if(size IN_LIST VORNESK_WINDOW_ICON_SIZES)
    list(APPEND VORNESK_WINDOW_ICON_PNGS ${png})
  endif()
endforeach()

# In the program as :/icons/program/<size>.png.
qt_add_resources(vornesk_gui program_icon
  PREFIX /icons/program
  BASE ${VORNESK_ICON_DIR}
  FILES ${VORNESK_WINDOW_ICON_PNGS})
# Every size, for the icon theme.
add_custom_target(program_icon_pictures ALL DEPENDS ${VORNESK_ICON_PNGS})
