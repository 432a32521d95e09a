/*
 * Copies the throw site into the exception; a null file name becomes empty text.
 */
#include "cul/cul_exception.hpp"

CUL_Exception::CUL_Exception(const char *file, uint32_t line, uint16_t code)
    : file_(file ? file : ""), line_(line), code_(code) {}
