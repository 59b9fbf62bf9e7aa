# A test that can only report why it cannot run.
message(FATAL_ERROR "${MESSAGE}")
