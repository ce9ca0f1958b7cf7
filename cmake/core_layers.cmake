if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The core's layers, lowest first: "target:folder,folder,...". Each layer is a
# static library that links the layers below it and may include only their
# headers and its own. The files at the root of src/core (the log, text
# trimming) belong to the lowest layer and include nothing of the others.
set(VELARIN_CORE_LAYERS
    "velarin_base:io,bitstream,decoder_library"
    "velarin_reports:report"
    "velarin_syntax:syntax,index"
    "velarin_slice_data:slice_data"
    "velarin_stream:stream"
    "velarin_analysis:analysis,graphs"
    "velarin_checker:checker"
    "velarin_core:document,decoder,demux,tools,validation")

# Stops with a message naming the file and the include when a core file
# includes a header of a higher layer, or when a folder of src/core belongs to
# no layer. ROOT is the source tree.
function(velarin_check_core_layers ROOT)
  set(rank 0)
  set(known "")
  foreach(layer IN LISTS VELARIN_CORE_LAYERS)
    string(REGEX REPLACE "^[^:]*:" "" folders "${layer}")
    string(REPLACE "," ";" folders "${folders}")
    foreach(folder IN LISTS folders)
      set(rank_of_${folder} ${rank})
      list(APPEND known ${folder})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT}/src/core ${ROOT}/src/core/*)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${ROOT}/src/core/${entry} AND NOT entry IN_LIST known)
      message(FATAL_ERROR "src/core/${entry} belongs to no layer of the core: add it to VELARIN_CORE_LAYERS")
    endif()
  endforeach()
  set(rank_of_. 0)
  foreach(folder IN LISTS known ITEMS .)
    file(GLOB files ${ROOT}/src/core/${folder}/*.cpp ${ROOT}/src/core/${folder}/*.h)
    foreach(file IN LISTS files)
      file(STRINGS ${file} includes REGEX "^#include \"[a-z_0-9]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z_0-9]+)/.*" "\\1" used "${line}")
        if(DEFINED rank_of_${used} AND rank_of_${used} GREATER rank_of_${folder})
          file(RELATIVE_PATH shown ${ROOT} ${file})
          message(FATAL_ERROR "${shown}: ${line} reaches up to ${used}, a higher layer of the core")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# Run as a script (cmake -DROOT=... -P core_layers.cmake), the check alone.
if(CMAKE_SCRIPT_MODE_FILE AND ROOT)
  velarin_check_core_layers(${ROOT})
endif()
