add_library(orb_files INTERFACE)
