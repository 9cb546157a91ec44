#pragma once
// The instance factory's process-wide state, as far as tests look at it. The factory itself,
// CreatePluginInstance, is declared by the framework (IPlugAAX.h).

// [any thread] How many times the factory lock has been created in this process (and
// DestroyFactoryLock registered with atexit): 0 before the first instance, then 1.
int FactoryLockCreations() noexcept;
