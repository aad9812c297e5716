// Where code built for one instruction set begins and ends. Every function between
// TARGET_BODY_BEGIN(features) and TARGET_BODY_END, lambdas and templates included, is
// built for the features named (a target attribute string such as "avx2"), under GCC
// and clang alike; nothing outside is. The bodies built so are the files *_body.inc of
// this folder, each included by an instruction set's file (instruction_set_<name>.cpp)
// inside a namespace of that set, after the constant TARGET_VECTOR_BYTES; a body may
// instantiate no template or inline function of outside linkage, which another file
// could then pick up built for instructions its processor lacks.
#pragma once

#define TARGET_BODY_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)
#define TARGET_BODY_BEGIN(features) \
    TARGET_BODY_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define TARGET_BODY_END TARGET_BODY_PRAGMA(clang attribute pop)
#else
#define TARGET_BODY_BEGIN(features) \
    TARGET_BODY_PRAGMA(GCC push_options) TARGET_BODY_PRAGMA(GCC target(features))
#define TARGET_BODY_END TARGET_BODY_PRAGMA(GCC pop_options)
#endif
