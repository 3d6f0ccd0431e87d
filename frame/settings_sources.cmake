# Folders, registry, language, messages, ini encoding and list containers.
