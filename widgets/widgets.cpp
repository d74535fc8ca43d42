// Editor widgets: shared definitions.
