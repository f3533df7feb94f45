# The Debian package (`cpack -G DEB` in the build directory): the installed
# tree under /usr, with the packers and ClamAV the personalities drive as
# dependencies.

# What Debian's policy asks of every package's documentation directory.
set(MRV_DOC_DIR "${CMAKE_INSTALL_DOCDIR}")
mrv_gzip("${PROJECT_SOURCE_DIR}/packaging/changelog" "${PROJECT_BINARY_DIR}/changelog.gz")
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${PROJECT_BINARY_DIR}/changelog.gz"
        "${PROJECT_SOURCE_DIR}/README.md"
        DESTINATION "${MRV_DOC_DIR}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvante)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "morvante developers")
set(CPACK_PACKAGE_CONTACT "morvante developers <morvante@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "upload checker for DOS bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "MORVANTE tests every uploaded archive with its packer, unpacks it, scans it
with ClamAV, removes unwanted files, repacks it with the sysop's packer and
writes the result into the board's file base (FILES.BBS, RemoteAccess,
SuperBBS, Ezycom, WME). MRVCFG edits its configuration, full screen or by
script. Both read and write the DOS boards' own files byte for byte, for
boards on Linux and DOS boards kept in an emulator.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packers and the scanner every upload needs; the others read or write
# the rarer formats (LZH creation, ARC, PAK, ZOO) and keep ClamAV's
# signatures loaded.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "arj, zip, unzip, lhasa, clamav")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "jlha-utils, arc, nomarch, unar, clamav-daemon")
include(CPack)
