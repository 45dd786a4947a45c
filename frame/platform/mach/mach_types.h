// The kernel's basic types and result codes, as far as the framework uses
// them. Ports are plain numbers here: a thread is named by its Linux thread
// ID, the task by the process ID, a semaphore by a number of our own.
#pragma once

typedef int kern_return_t;
typedef int integer_t;
typedef unsigned int natural_t;
typedef int boolean_t;
typedef natural_t mach_port_t;
typedef mach_port_t task_t;
typedef mach_port_t thread_act_t;
typedef mach_port_t semaphore_t;
typedef natural_t mach_msg_type_number_t;

constexpr mach_port_t MACH_PORT_NULL = 0;

constexpr kern_return_t KERN_SUCCESS = 0;
constexpr kern_return_t KERN_INVALID_ARGUMENT = 4;
constexpr kern_return_t KERN_FAILURE = 5;
constexpr kern_return_t KERN_RESOURCE_SHORTAGE = 6;
constexpr kern_return_t KERN_INVALID_VALUE = 18;
constexpr kern_return_t KERN_TERMINATED = 37;
constexpr kern_return_t KERN_OPERATION_TIMED_OUT = 49;

// The calling task and thread. Unlike the kernel's, these names need no
// deallocation.
task_t mach_task_self();
thread_act_t mach_thread_self();
