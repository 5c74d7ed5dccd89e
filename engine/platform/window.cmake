add_library(orb_platform INTERFACE)
