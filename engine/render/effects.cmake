# Particle systems and motion streaks (owner: effects).
list(APPEND ORB_RENDER_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/MotionStreak.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ParticleSystem.cpp
)
