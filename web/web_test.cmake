# The browser test (web/browser_test.py): the page scripts/web built, in headless Chromium.
# scripts/test builds the page and names it with -DLOCKUP_WEB_PAGE; LOCKUP_WEB=off leaves it out.
set(LOCKUP_WEB_PAGE "" CACHE PATH "The built page (build-web/page) the browser test loads; empty: no browser test")
if(LOCKUP_WEB_PAGE)
  add_test(NAME web_browser
           COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/web/browser_test.py --page ${LOCKUP_WEB_PAGE}
                   --native $<TARGET_FILE:lockup> --out ${CMAKE_BINARY_DIR}/web-test)
  # Alone, so the software rasteriser has the cores; the bots play three levels in real time.
  set_tests_properties(web_browser PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800)
endif()
