# The Debian package, made by CPack from the install rules (scripts/package). Debian's copyright
# file and changelog are the one component a plain cmake --install leaves out.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kartoteka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kartoteka developers <developers@kartoteka.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small, fast catalogue of disks for the desktop")
# CPack puts the summary first and indents this below it; an empty line parts paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Each entry in the catalogue is a name, a disk and a date. The main window
lists every entry in a numbered grid; one window adds entries, another
deletes the entry whose number is typed, together with every copy of it.

The catalogue is the plain text file data.txt in the folder the program
starts in (the home folder, from the menu), three lines per entry in
Windows-1251. Every change is on disk before the window lets you go on,
and a failure leaves the file as it was.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts in Russian, for the file dialogs; without them those come up in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
include(CPack)
