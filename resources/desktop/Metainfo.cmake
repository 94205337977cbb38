# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the AppStream metadata from its template, with the links the build is configured with:
#
#   cmake -DINPUT=TEMPLATE -DOUTPUT=FILE [-DHOMEPAGE=URL] [-DCONTACT=ADDRESS]
#         [-DSCREENSHOTS=URL] -P Metainfo.cmake
#
# (or included with those variables set). HOMEPAGE gives <url type="homepage">, CONTACT
# <update_contact>, SCREENSHOTS the folder of the screenshots index.png and intervalles.png;
# each is left out when empty, so that the metadata names no address of its own.
set(links "")
if(CONTACT)
  string(APPEND links "  <update_contact>${CONTACT}</update_contact>\n")
endif()
if(HOMEPAGE)
  string(APPEND links "  <url type=\"homepage\">${HOMEPAGE}</url>\n")
endif()
if(SCREENSHOTS)
  string(CONCAT shots
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The index page, with the sidebar of the tables and commands</caption>\n"
    "      <caption xml:lang=\"fr\">La page d’index, avec la barre latérale des tableaux et des commandes</caption>\n"
    "      <image type=\"source\" width=\"800\" height=\"600\">${SCREENSHOTS}/index.png</image>\n"
    "    </screenshot>\n"
    "    <screenshot>\n"
    "      <caption>The table of the intervals, ready to be copied, saved or printed</caption>\n"
    "      <caption xml:lang=\"fr\">Le tableau des intervalles, prêt à être copié, enregistré ou imprimé</caption>\n"
    "      <image type=\"source\" width=\"800\" height=\"600\">${SCREENSHOTS}/intervalles.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
  string(APPEND links "${shots}")
endif()
set(TRACINOR_METAINFO_LINKS "${links}")
configure_file(${INPUT} ${OUTPUT} @ONLY)
