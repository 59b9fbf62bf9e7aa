# gdb-multiarch on QEMU's gdb stub, through the script of a firmware tree's
# debug-qemu target (BUILD/vornesk-qemu.gdb: QEMU started by gdb on a pipe,
# a breakpoint at main, continue), then what a user does next: read USART1,
# step over VorneskInit, read it again, step over the greeting; then kill,
# since a detach would let the firmware run on and write more.
#   cmake -DGDB=gdb-multiarch -DBUILD=TREE/build -DCR1=0x202c -DBRR=0x45 -P GdbOnTree.cmake
# CR1 and BRR: what the tree's VorneskInit leaves (0x202c: UE, RXNEIE, TE, RE;
# BRR for the clock that runs).
if(NOT GDB)
  message(FATAL_ERROR "gdb-multiarch was not found when the build was configured; install the Debian package gdb-multiarch (scripts/bootstrap does) and configure again")
endif()
set(script ${BUILD}/vornesk-qemu.gdb)
if(NOT EXISTS ${script})
  message(FATAL_ERROR "${script} is missing: the tree's vornesk.cmake made no debug-qemu target")
endif()
set(log ${BUILD}/qemu-console.log)
file(REMOVE ${log})
set(cr1 "p/x *(unsigned int *)0x4001380C")
set(brr "p/x *(unsigned int *)0x40013808")
execute_process(COMMAND ${GDB} -q --batch -nx ${BUILD}/firmware.elf -x ${script}
                        -ex ${cr1} -ex next -ex ${cr1} -ex ${brr} -ex next -ex kill
                WORKING_DIRECTORY ${BUILD} TIMEOUT 40
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
set(shown "gdb exited with ${result}; its output:\n${out}\n${err}")

# Stopped at main, before VorneskInit: USART1 not set up yet.
if(NOT out MATCHES "Breakpoint 1, main \\(\\) at [^\n]*src/main\\.c:[0-9]+\n[0-9]+\t  const int clockAsSet = VorneskInit\\(\\);")
  message(FATAL_ERROR "gdb did not stop at main before VorneskInit\n${shown}")
endif()
# next: over VorneskInit onto the greeting, with USART1 set up as generated.
if(NOT out MATCHES "\\$1 = 0x0\n[0-9]+\t  VorneskConsoleWrite\\(\"Ворнеск: привет!")
  message(FATAL_ERROR "after next gdb is not at the greeting, or USART1's CR1 was not 0 before VorneskInit\n${shown}")
endif()
if(NOT out MATCHES "\\$2 = ${CR1}\n\\$3 = ${BRR}\n")
  message(FATAL_ERROR "USART1 after VorneskInit: CR1 should be ${CR1}, BRR ${BRR}\n${shown}")
endif()
# The console of debug-qemu: what the firmware sent is in the log the script names.
if(NOT out MATCHES "Консоль USART1: вывод - в ${log}")
  message(FATAL_ERROR "the script does not say where the console is\n${shown}")
endif()
# As bytes: file(READ) as text would drop the \r.
file(READ ${log} console HEX)
string(HEX "Ворнеск: привет!\r\n" greeting)
if(NOT console STREQUAL greeting)
  message(FATAL_ERROR "the console log has the bytes ${console}, not those of the greeting (${greeting})\n${shown}")
endif()
message(STATUS "gdb on QEMU: main, next over VorneskInit, USART1 CR1 ${CR1} BRR ${BRR}, the greeting in ${log}")
