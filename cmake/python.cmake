# Decides LUMORA_BUILD_PYTHON and finds pybind11 for the interpreter
# LUMORA_PYTHON (Debian's by default: the first python3 on PATH may not see
# Debian's packages). The module links position-independent copies of the
# libraries (lumora_pic_library).
set(lumora_python_usable OFF)
if(LUMORA_PYTHON)
  execute_process(
    COMMAND "${LUMORA_PYTHON}" -c "import numpy, pandas, pybind11; print(pybind11.get_cmake_dir())"
    OUTPUT_VARIABLE lumora_pybind11_dir OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE lumora_python_status ERROR_QUIET)
  if(lumora_python_status EQUAL 0)
    set(lumora_python_usable ON)
  endif()
endif()

# AUTO is decided again at every configure, so that a machine that gains the
# Python packages after a first build (make run, then make test) builds the
# module then.
set(LUMORA_BUILD_PYTHON AUTO CACHE STRING
    "Build the Python module and its tests: ON, OFF or AUTO (where LUMORA_PYTHON has numpy, pandas and pybind11)")
if(LUMORA_BUILD_PYTHON STREQUAL "AUTO")
  set(LUMORA_BUILD_PYTHON ${lumora_python_usable})
endif()
if(LUMORA_BUILD_PYTHON)
  if(NOT lumora_python_usable)
    message(FATAL_ERROR "LUMORA_BUILD_PYTHON: ${LUMORA_PYTHON} cannot import numpy, pandas and "
                        "pybind11 (choose another with -DLUMORA_PYTHON=...)")
  endif()
  set(Python_EXECUTABLE "${LUMORA_PYTHON}")
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 CONFIG REQUIRED HINTS "${lumora_pybind11_dir}")
  message(STATUS "Python module for ${LUMORA_PYTHON}")
endif()
