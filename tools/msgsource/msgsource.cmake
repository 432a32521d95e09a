# msgsource: the message source the queue library's tests monitor. Built with
# the queue library, which is always configured.
orx_program(msgsource ${PROJECT_SOURCE_DIR}/tools/msgsource/msgsource.cpp)
target_link_libraries(msgsource PRIVATE win32)
