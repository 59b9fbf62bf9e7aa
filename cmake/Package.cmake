# The Debian package (`make package`): cpack over the install rules, with the
# library dependencies found by dpkg-shlibdeps (Debian's dpkg-dev).

set(VORNESK_MAINTAINER "Ворнеск developers <developers@vornesk.org>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornesk)
set(CPACK_PACKAGE_VENDOR "Ворнеск developers")
set(CPACK_PACKAGE_CONTACT ${VORNESK_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs in Russian; Liberation Mono, the metric twin of the memos' Courier New.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation")
# Below the one-line summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vornesk writes register-level C code for the STM32F100xx (value line) and
STM32F103xx microcontrollers. GPIO pins, the RCC clock tree with its live
frequencies and limits, USART, DMA1 and RTC are set up with ordinary controls,
and the program writes the matching C text with the CMSIS register names and a
Russian comment on every line. Projects are kept in .vornesk files, and
`vornesk generate` writes their code without a window, for builds and CI.")

include(CPack)
