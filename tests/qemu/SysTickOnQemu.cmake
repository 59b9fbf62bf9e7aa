# SysTick and interrupt preemption on QEMU's Cortex-M3 (firmware/systick_preempt.c).
#   cmake -DQEMU=qemu-system-arm -DFIRMWARE=systick_preempt.elf -P SysTickOnQemu.cmake
# `-icount shift=3` ties QEMU's virtual clock to the instructions run, 8 ns
# each, so the firmware's spin of a known length is an exact stretch of
# virtual time. Without -icount the virtual clock follows the host and the
# same spin counted anything from 34 to 36 ticks here.
#
# QEMU's stm32vldiscovery does not model RCC: its core clock is fixed at
# 24 MHz whatever the firmware writes there, and SysTick's HCLK/8 is 3 MHz.
# A tick of LOAD + 1 counts therefore lasts (LOAD + 1) / 24 MHz, and the
# firmware's 1 ms at 8 MHz is a third of a millisecond on QEMU.
set(shift 3)
set(core_hz 24000000)
execute_process(COMMAND ${QEMU} -M stm32vldiscovery -display none -monitor none -serial stdio
                        -semihosting -icount shift=${shift} -kernel ${FIRMWARE}
                TIMEOUT 30 OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result)
# execute_process gives the firmware's CR LF as LF.
set(lines "\n${out}")
set(shown "QEMU exited with ${result}; the firmware wrote:\n${out}\n${err}")
if(result MATCHES "timeout")
  message(FATAL_ERROR "the firmware did not end through semihosting within 30 s (a fault or a tick that never came leaves it spinning)\n${shown}")
endif()
if(NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${QEMU} did not run (${result}); install the Debian package qemu-system-arm (scripts/bootstrap does)")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "QEMU ended with an error\n${shown}")
endif()

# The tick against the virtual clock, from each of SysTick's two clocks. The
# count starts at a tick's edge and the handlers add a few instructions a
# tick, so one tick more than the sum is still right.
foreach(source_and_hz "HCLK;${core_hz}" "HCLK/8;3000000")
  list(GET source_and_hz 0 source)
  list(GET source_and_hz 1 hz)
  if(NOT lines MATCHES "\n${source} LOAD ([0-9]+) ticks ([0-9]+) spin ([0-9]+)\n")
    message(FATAL_ERROR "no measure from ${source}\n${shown}")
  endif()
  set(load ${CMAKE_MATCH_1})
  set(ticks ${CMAKE_MATCH_2})
  set(spin ${CMAKE_MATCH_3})
  math(EXPR virtual_ns "2 * ${spin} * (1 << ${shift})")
  math(EXPR expected "${virtual_ns} * ${hz} / ((${load} + 1) * 1000000000)")
  math(EXPR late "${ticks} - ${expected}")
  if(late LESS 0 OR late GREATER 1)
    math(EXPR virtual_us "${virtual_ns} / 1000")
    message(FATAL_ERROR "SysTick from ${source} (${hz} Hz, LOAD ${load}) counted ${ticks} ticks in ${virtual_us} µs of virtual time; ${expected} were due\n${shown}")
  endif()
endforeach()

# EXTI0 at preemption priority 2 pends EXTI1: at priority 1 EXTI1 runs inside
# EXTI0, at 2 it waits until EXTI0 returns.
foreach(case "preempting LHl" "equal LlH")
  if(NOT lines MATCHES "\n${case}\n")
    message(FATAL_ERROR "the order of the handlers is not \"${case}\"\n${shown}")
  endif()
endforeach()
