// placeholder until the Linux layer lands
