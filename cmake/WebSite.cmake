# Puts the page's site together around the linked module (run with cmake -P after the link):
# the page, its manifest and service worker carrying the build's version, the web fonts made from
# the Debian font files, and a gzip sibling of every file that compresses, for servers that send
# precompressed files.
#   -DSOURCE_DIR=... -DSITE_DIR=... -DPAGE=dualmind (the module's name) [-DSOUNDS_DIR=...]
foreach(var SOURCE_DIR SITE_DIR PAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WebSite.cmake needs -D${var}=...")
  endif()
endforeach()
set(template "${SOURCE_DIR}/app/web/site")

# The version: a digest of the module's files, so that any change reaches every cache.
set(digests "")
foreach(ext js wasm data)
  file(MD5 "${SITE_DIR}/${PAGE}.${ext}" one)
  string(APPEND digests "${one}")
endforeach()
string(MD5 version "${digests}")
string(SUBSTRING "${version}" 0 12 DUALMIND_SITE_VERSION)
# The module's files carry the version in their names, so a server may keep them for a year
# (dualmind-stats --web does for names with a hash); the page and the service worker do not.
foreach(ext js wasm data)
  file(GLOB old "${SITE_DIR}/${PAGE}.*.${ext}" "${SITE_DIR}/${PAGE}.*.${ext}.gz")
  if(old)
    file(REMOVE ${old})
  endif()
  file(COPY_FILE "${SITE_DIR}/${PAGE}.${ext}" "${SITE_DIR}/${PAGE}.${DUALMIND_SITE_VERSION}.${ext}")
endforeach()
set(DUALMIND_PAGE_SCRIPT "${PAGE}.${DUALMIND_SITE_VERSION}.js")
set(DUALMIND_PAGE "${PAGE}")

# Web fonts: the same faces the desktop finds through fontconfig.
set(DEJAVU_DIR "/usr/share/fonts/truetype/dejavu" CACHE PATH "")
set(UNIFONT_FILE "/usr/share/fonts/opentype/unifont/unifont.otf" CACHE FILEPATH "")
file(MAKE_DIRECTORY "${SITE_DIR}/fonts")
set(css "/* Made at build time from the Debian font packages (fonts-dejavu-core, fonts-unifont). */\n")
foreach(face "DejaVuSans.ttf|DejaVu Sans|normal|normal|truetype" "DejaVuSans-Bold.ttf|DejaVu Sans|bold|normal|truetype"
        "DejaVuSans-Oblique.ttf|DejaVu Sans|normal|italic|truetype"
        "DejaVuSans-BoldOblique.ttf|DejaVu Sans|bold|italic|truetype")
  string(REPLACE "|" ";" parts "${face}")
  list(GET parts 0 name)
  list(GET parts 1 family)
  list(GET parts 2 weight)
  list(GET parts 3 style)
  list(GET parts 4 format)
  if(NOT EXISTS "${DEJAVU_DIR}/${name}")
    message(FATAL_ERROR "${DEJAVU_DIR}/${name} is missing (scripts/install-deps.sh installs fonts-dejavu-core)")
  endif()
  file(COPY "${DEJAVU_DIR}/${name}" DESTINATION "${SITE_DIR}/fonts")
  string(APPEND css "@font-face { font-family: \"${family}\"; src: url(\"${name}\") format(\"${format}\"); "
                    "font-weight: ${weight}; font-style: ${style}; font-display: block; }\n")
endforeach()
if(NOT EXISTS "${UNIFONT_FILE}")
  message(FATAL_ERROR "${UNIFONT_FILE} is missing (scripts/install-deps.sh installs fonts-unifont)")
endif()
file(COPY "${UNIFONT_FILE}" DESTINATION "${SITE_DIR}/fonts")
get_filename_component(unifont_name "${UNIFONT_FILE}" NAME)
# The retro face is large and only some screens use it: it is fetched when first drawn.
string(APPEND css "@font-face { font-family: \"Unifont\"; src: url(\"${unifont_name}\") format(\"opentype\"); "
                  "font-display: swap; }\n")
file(WRITE "${SITE_DIR}/fonts/fonts.css" "${css}")

set(files "./" "index.html" "manifest.webmanifest" "icon.svg" "fonts/fonts.css" "fonts/DejaVuSans.ttf"
          "fonts/DejaVuSans-Bold.ttf" "${PAGE}.${DUALMIND_SITE_VERSION}.js" "${PAGE}.${DUALMIND_SITE_VERSION}.wasm"
          "${PAGE}.${DUALMIND_SITE_VERSION}.data")
set(DUALMIND_SITE_FILES "")
foreach(f IN LISTS files)
  if(DUALMIND_SITE_FILES)
    string(APPEND DUALMIND_SITE_FILES ", ")
  endif()
  string(APPEND DUALMIND_SITE_FILES "\"${f}\"")
endforeach()

configure_file("${template}/index.html" "${SITE_DIR}/index.html" @ONLY)
configure_file("${template}/sw.js" "${SITE_DIR}/sw.js" @ONLY)
configure_file("${template}/manifest.webmanifest" "${SITE_DIR}/manifest.webmanifest" COPYONLY)
configure_file("${template}/icon.svg" "${SITE_DIR}/icon.svg" COPYONLY)
file(WRITE "${SITE_DIR}/VERSION" "${DUALMIND_SITE_VERSION}\n")

# The synthesised sounds; the page fetches them once its audio is unlocked.
if(DEFINED SOUNDS_DIR)
  file(GLOB clips "${SOUNDS_DIR}/*.wav")
  file(COPY ${clips} DESTINATION "${SITE_DIR}/sounds")
endif()

find_program(GZIP gzip REQUIRED)
file(GLOB_RECURSE compressible "${SITE_DIR}/*.js" "${SITE_DIR}/*.wasm" "${SITE_DIR}/*.data" "${SITE_DIR}/*.html"
     "${SITE_DIR}/*.css" "${SITE_DIR}/*.svg" "${SITE_DIR}/*.ttf" "${SITE_DIR}/*.otf" "${SITE_DIR}/*.webmanifest"
     "${SITE_DIR}/*.wav")
foreach(f IN LISTS compressible)
  execute_process(COMMAND "${GZIP}" -9 -n -k -f "${f}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${f}")
  endif()
endforeach()
