# Writes the AppStream metadata from its template. AppStream takes only web addresses
# for screenshots, so they are listed only when the address the README pictures
# (docs/screenshots) are published under is known.
#
# In a build: include() this file and call lullwick_write_metainfo(). As a script
# (used by the tests): cmake -DTEMPLATE=… -DOUTPUT=… -DVERSION=… -DDATE=…
#   [-DSCREENSHOT_BASE_URL=…] -P Metainfo.cmake

function(lullwick_write_metainfo template output version date base_url)
  set(PROJECT_VERSION "${version}")
  set(LULLWICK_RELEASE_DATE "${date}")
  set(LULLWICK_METAINFO_SCREENSHOTS "")
  if(base_url)
    string(REGEX REPLACE "/+$" "" base "${base_url}")
    set(shots "\n  <screenshots>")
    set(type " type=\"default\"")
    # The Linux pictures first: a software centre shows them to Linux users.
    foreach(prefix "linux-" "")
      foreach(theme light dark)
        set(tabs Summary Restart Details)
        if(prefix STREQUAL "")
          # The History tab's picture tells a Mac's saved power log.
          list(APPEND tabs History)
        endif()
        foreach(tab IN LISTS tabs)
          string(TOLOWER "${tab}" file)
          if(tab STREQUAL "History")
            set(caption "The History tab telling a Mac's night from its saved power log")
          elseif(prefix STREQUAL "")
            set(caption "The ${tab} tab reading a saved macOS listing")
          else()
            set(caption "The ${tab} tab on a GNOME desktop")
          endif()
          if(theme STREQUAL dark)
            string(APPEND caption ", in a dark theme")
          endif()
          string(APPEND shots
            "\n    <screenshot${type}>"
            "\n      <caption>${caption}</caption>"
            "\n      <image type=\"source\">${base}/${prefix}${file}-${theme}.png</image>"
            "\n    </screenshot>")
          set(type "")
        endforeach()
      endforeach()
    endforeach()
    string(APPEND shots "\n  </screenshots>")
    set(LULLWICK_METAINFO_SCREENSHOTS "${shots}")
  endif()
  configure_file("${template}" "${output}" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  lullwick_write_metainfo("${TEMPLATE}" "${OUTPUT}" "${VERSION}" "${DATE}" "${SCREENSHOT_BASE_URL}")
endif()
