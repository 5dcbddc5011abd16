# Checks the committed bitmaps: each is an 8-bit RGBA PNG of the size the editor lays out, and drawing
# them again gives the same bytes.
#   cmake -DGENERATOR=... -DFONT=... -DCOMMITTED=dir -DSCRATCH=dir -P CheckResources.cmake

# name:width:height, in pixels
set(bitmaps
  "Background@2x.png:2020:880"
  "corrMeter@2x.png:459:1818"
  "widthMeter@2x.png:480:10530"
  "MeterMask@2x.png:486:1098"
  "BassOvl@2x.png:450:80"
  "XoverOvl@2x.png:144:1128"
  "widthKnob@2x.png:37:68"
  "widthKnobBkg@2x.png:485:120"
  "Knob@2x.png:120:12120"
  "trimKnob@2x.png:120:12120"
  "limiterBtn@2x.png:47:94"
)

set(failures "")
foreach(row IN LISTS bitmaps)
  string(REPLACE ":" ";" entry "${row}")
  list(GET entry 0 name)
  list(GET entry 1 width)
  list(GET entry 2 height)
  set(file "${COMMITTED}/${name}")
  if(NOT EXISTS "${file}")
    string(APPEND failures "${name}: missing\n")
    continue()
  endif()
  # Signature (8 bytes), IHDR length and type (8), width (4), height (4), bit depth (1), colour type (1).
  file(READ "${file}" header OFFSET 0 LIMIT 26 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 24 8 chunk)
  string(SUBSTRING "${header}" 32 8 widthHex)
  string(SUBSTRING "${header}" 40 8 heightHex)
  string(SUBSTRING "${header}" 48 2 depthHex)
  string(SUBSTRING "${header}" 50 2 colourHex)
  math(EXPR actualWidth "0x${widthHex}")
  math(EXPR actualHeight "0x${heightHex}")
  math(EXPR depth "0x${depthHex}")
  math(EXPR colour "0x${colourHex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT chunk STREQUAL "49484452")
    string(APPEND failures "${name}: not a PNG file\n")
  elseif(NOT actualWidth EQUAL width OR NOT actualHeight EQUAL height)
    string(APPEND failures "${name}: ${actualWidth} x ${actualHeight} pixels, expected ${width} x ${height}\n")
  elseif(NOT depth EQUAL 8 OR NOT colour EQUAL 6)
    string(APPEND failures "${name}: bit depth ${depth}, colour type ${colour}; expected 8-bit RGBA\n")
  endif()
endforeach()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
execute_process(COMMAND "${GENERATOR}" "${FONT}" "${SCRATCH}" RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${errors}")
endif()
foreach(row IN LISTS bitmaps)
  string(REPLACE ":" ";" entry "${row}")
  list(GET entry 0 name)
  if(EXISTS "${COMMITTED}/${name}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${COMMITTED}/${name}" "${SCRATCH}/${name}"
                    RESULT_VARIABLE different)
    if(different)
      string(APPEND failures "${name}: differs from what the generator draws now\n")
    endif()
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
