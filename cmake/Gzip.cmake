# cmake -DIN=file -DOUT=file.gz -P Gzip.cmake: compresses as Debian wants (best, no name or time
# stamp), so the same input always gives the same bytes.
execute_process(COMMAND gzip -9nc ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${IN} failed")
endif()
