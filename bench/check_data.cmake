# cmake -DBIN=bench_frames -DDATA=bench/data -DOUT=scratch -P check_data.cmake
# Fails unless `BIN --make-data OUT` writes the files DATA holds.
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}")
execute_process(COMMAND "${BIN}" --make-data "${OUT}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BIN} --make-data failed (${rc})")
endif()
foreach(name strokes40.lvl wide.lvl)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${OUT}/${name}" "${DATA}/${name}" RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    message(FATAL_ERROR "${DATA}/${name} is not what bench_frames --make-data writes: run it into bench/data")
  endif()
endforeach()
