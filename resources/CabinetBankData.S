/* The cabinet impulse bank as constant data: the generated (or supplied)
   file of 1173 x 1024 little-endian doubles, included byte for byte.
   ZELVAR_CABINET_BANK_PATH is the file's path as a string, set by CMake.
   Symbols carry no leading underscore: x86-64 ELF and PE alike. */

#ifdef _WIN32
        .section .rdata,"dr"
#else
        .section .rodata
#endif
        .balign 16
        .globl  zelvar_cabinet_bank_start
zelvar_cabinet_bank_start:
        .incbin ZELVAR_CABINET_BANK_PATH
        .globl  zelvar_cabinet_bank_end
zelvar_cabinet_bank_end:

/* A wrong-sized file must not link into a plug-in that reads past it. */
        .if (zelvar_cabinet_bank_end - zelvar_cabinet_bank_start) - 9609216
        .error "cabinet bank file is not 1173 x 1024 doubles (9609216 bytes)"
        .endif

#ifndef _WIN32
        .type   zelvar_cabinet_bank_start, @object
        .size   zelvar_cabinet_bank_start, 9609216
        .section .note.GNU-stack,"",@progbits
#endif
