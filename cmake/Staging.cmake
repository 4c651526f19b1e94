# Copies shipped data files (models, help pages) into the program directory's
# data/ folder. Only shipped files are copied: the databases the program creates
# there (face.mdb, module.dat) and the picture folder are never touched.
function(orvane_stage_data target)
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${ORVANE_PROGRAM_DIR}/data
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${ORVANE_PROGRAM_DIR}/data/${name})
    install(FILES ${file} DESTINATION data)
  endforeach()
endfunction()
