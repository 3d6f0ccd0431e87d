# Module entry, exports and the class list.
